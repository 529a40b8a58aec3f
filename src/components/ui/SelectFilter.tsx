export interface SelectOption {
  value: string;
  label: string;
}

interface SelectFilterProps {
  value: string;
  onChange: (value: string) => void;
  options: readonly SelectOption[];
  label: string;
  // A first option that stands for no filter, with the value "all".
  allLabel?: string;
}

// A drop-down that narrows a list, such as a category filter.
export default function SelectFilter({ value, onChange, options, label, allLabel }: SelectFilterProps) {
  return (
    <select className="kesta-input w-auto" value={value} onChange={(e) => onChange(e.target.value)} aria-label={label}>
      {allLabel !== undefined && <option value="all">{allLabel}</option>}
      {options.map((o) => (
        <option key={o.value} value={o.value}>
          {o.label}
        </option>
      ))}
    </select>
  );
}
