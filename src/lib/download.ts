// Offers generated text as a file download. The object address is revoked
// a little later, once the download has surely taken the bytes. Answers
// whether the download could be started.
export function downloadText(fileName: string, text: string, type = 'text/plain'): boolean {
  try {
    const url = URL.createObjectURL(new Blob([text], { type }));
    const link = document.createElement('a');
    link.href = url;
    link.download = fileName;
    link.rel = 'noopener';
    link.style.display = 'none';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10_000);
    return true;
  } catch (err) {
    console.warn(`Could not offer ${fileName} as a download:`, err);
    return false;
  }
}

export function downloadJson(fileName: string, value: unknown): boolean {
  let text: string;
  try {
    text = JSON.stringify(value, null, 2);
  } catch (err) {
    console.warn(`Could not write ${fileName}:`, err);
    return false;
  }
  return downloadText(fileName, text, 'application/json');
}

// The Windows host saves a download itself and, when that fails (no free
// name, a disk that refused the file), tells the page with this event; the
// page that offered the file has long returned, so the notice list is where
// the user learns of it.
export const DOWNLOAD_FAILED_EVENT = 'quillbright-download-failed';

export function reportFailedDownloads(target: Window, notify: (title: string, message: string) => void): () => void {
  const listener = (event: Event) => {
    const detail = (event as CustomEvent<{ name?: unknown; reason?: unknown }>).detail ?? {};
    const name = typeof detail.name === 'string' && detail.name !== '' ? detail.name : 'The file';
    const reason = typeof detail.reason === 'string' && detail.reason !== '' ? `: ${detail.reason}` : '';
    notify('Download failed', `${name} was not saved${reason}.`);
  };
  target.addEventListener(DOWNLOAD_FAILED_EVENT, listener);
  return () => target.removeEventListener(DOWNLOAD_FAILED_EVENT, listener);
}
