import Spinner from '../../components/ui/Spinner';
import CatalogueFailure from './CatalogueFailure';
import { TweakList, type TweakRowProps, type TweakEntry } from './TweakRow';
import { useTweaks } from './useTweaks';

// A card of a page's tweak entries over the live catalogue, read when the
// card is shown; a failed read stands in its place.
export default function TweakListCard({
  title,
  entries,
  ...rowProps
}: { title: string; entries: readonly TweakEntry[] } & Omit<TweakRowProps, 'entry' | 'catalogue'>) {
  const { catalogue, read, error } = useTweaks();
  if (!read) return <Spinner label={`Reading ${title}`} />;
  if (error) return <CatalogueFailure />;
  return <TweakList title={title} entries={entries} catalogue={catalogue} {...rowProps} />;
}
