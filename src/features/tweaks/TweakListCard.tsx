import Spinner from '../../components/ui/Spinner';
import { TweakList, type TweakRowProps, type TweakEntry } from './TweakRow';
import { useTweaks } from './useTweaks';

// A card of a page's tweak entries over the live catalogue, read when the
// card is shown.
export default function TweakListCard({
  title,
  entries,
  ...rowProps
}: { title: string; entries: readonly TweakEntry[] } & Omit<TweakRowProps, 'entry' | 'catalogue'>) {
  const { catalogue, read, error } = useTweaks();
  if (!read) return <Spinner label={`Reading ${title}`} />;
  return (
    <>
      {error && (
        <p className="text-body-sm text-kesta-error" role="alert">
          Could not read the tweak catalogue: {error}
        </p>
      )}
      <TweakList title={title} entries={entries} catalogue={catalogue} {...rowProps} />
    </>
  );
}
