import TextFilter from '../../components/ui/TextFilter';
import { useCategoryName } from '../tweaks/categoryNames';
import type { HistoryResultFilter } from './historyRows';

interface HistoryFiltersProps {
  query: string;
  onQuery: (query: string) => void;
  searchPlaceholder: string;
  searchLabel: string;
  categories: readonly string[];
  category: string;
  onCategory: (category: string) => void;
  result: HistoryResultFilter;
  onResult: (result: HistoryResultFilter) => void;
  // The result choices in their order, "all" first, with the page's words.
  resultOptions: readonly { value: HistoryResultFilter; label: string }[];
  resultLabel: string;
}

// The search box, category select ("All Categories" and the rows' own
// categories) and result select above a list of history rows.
export default function HistoryFilters(props: HistoryFiltersProps) {
  const nameOf = useCategoryName();
  return (
    <div className="kesta-card-sm grid grid-cols-1 gap-3 md:grid-cols-[1fr_auto_auto]">
      <TextFilter value={props.query} onChange={props.onQuery} placeholder={props.searchPlaceholder} label={props.searchLabel} />
      <select className="kesta-input" aria-label="Category" value={props.category} onChange={(e) => props.onCategory(e.target.value)}>
        <option value="all">All Categories</option>
        {props.categories.map((c) => (
          <option key={c} value={c}>
            {nameOf(c)}
          </option>
        ))}
      </select>
      <select
        className="kesta-input"
        aria-label={props.resultLabel}
        value={props.result}
        onChange={(e) => props.onResult(e.target.value as HistoryResultFilter)}
      >
        {props.resultOptions.map((o) => (
          <option key={o.value} value={o.value}>
            {o.label}
          </option>
        ))}
      </select>
    </div>
  );
}
