import { measured } from './reading';

const GiB = 1024 ** 3;

// Bytes as gigabytes with one decimal ("15.9"); sizes shown in GB are bytes
// divided by 1024 three times.
export function gigabytes(bytes: number | null | undefined): string {
  const n = typeof bytes === 'number' && Number.isFinite(bytes) ? bytes : 0;
  return (n / GiB).toFixed(1);
}

// The live readings as every view writes them. A clock or temperature the
// machine did not measure is null, for the view's own fallback.
export function clockText(ghz: number | null | undefined): string | null {
  return measured(ghz) ? `${ghz.toFixed(1)} GHz` : null;
}

export function temperatureText(celsius: number | null | undefined): string | null {
  return measured(celsius) ? `${celsius.toFixed(0)}°C` : null;
}

// "15.9 GB", and a part of a whole as "7.8 / 15.9 GB".
export function gbText(bytes: number | null | undefined): string {
  return `${gigabytes(bytes)} GB`;
}

export function gbOfText(part: number | null | undefined, whole: number | null | undefined): string {
  return `${gigabytes(part)} / ${gigabytes(whole)} GB`;
}

const UNITS = ['B', 'KB', 'MB', 'GB', 'TB'];

// A size for people: "0 B", "512 B", "1.5 KB", "320.0 MB", "1.2 GB".
export function formatBytes(bytes: number | null | undefined): string {
  let n = typeof bytes === 'number' && Number.isFinite(bytes) && bytes > 0 ? bytes : 0;
  if (n < 1024) return `${Math.round(n)} B`;
  let unit = 0;
  while (n >= 1024 && unit < UNITS.length - 1) {
    n /= 1024;
    unit += 1;
  }
  return `${n.toFixed(1)} ${UNITS[unit]}`;
}

// "quillbright-{kind}-{milliseconds since 1970}.json", the name of every
// file a page offers to save.
export function exportFileName(kind: string, now: number = Date.now()): string {
  return `quillbright-${kind}-${now}.json`;
}

// "ready" -> "Ready"; an empty text stays empty.
export function capitalised(word: string): string {
  return word.charAt(0).toUpperCase() + word.slice(1);
}

// An identifier in words, for where its name could not be read:
// "windows_performance" -> "Windows Performance", "game-mode" -> "Game Mode".
export function readableId(id: string): string {
  return id
    .split(/[-_\s]+/)
    .filter((word) => word !== '')
    .map(capitalised)
    .join(' ');
}

// `text` kept to its first `chars` characters (code points, so no character
// is split), with an ellipsis where it was cut.
export function shortText(text: string, chars: number): string {
  const all = Array.from(text.trim());
  return all.length <= chars ? all.join('') : `${all.slice(0, chars).join('').trimEnd()}…`;
}

// A registry value as the pages say it: "NotSet" (no value there) in words.
export function registryValueText(value: string): string {
  return value === 'NotSet' ? 'not set' : value;
}
