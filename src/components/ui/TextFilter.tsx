import { Search } from 'lucide-react';

interface TextFilterProps {
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  label?: string;
}

export default function TextFilter({ value, onChange, placeholder = 'Search...', label = 'Search' }: TextFilterProps) {
  return (
    <div className="relative w-full">
      <Search className="pointer-events-none absolute left-3 top-1/2 h-4 w-4 -translate-y-1/2 text-kesta-text-dim" aria-hidden />
      <input
        type="search"
        className="kesta-input pl-9"
        value={value}
        placeholder={placeholder}
        aria-label={label}
        onChange={(e) => onChange(e.target.value)}
      />
    </div>
  );
}

// Case-insensitive match of a query against any of the given texts; a blank
// query matches everything.
export function matchesQuery(query: string, ...texts: (string | null | undefined)[]): boolean {
  const q = query.trim().toLowerCase();
  if (!q) return true;
  return texts.some((t) => typeof t === 'string' && t.toLowerCase().includes(q));
}
