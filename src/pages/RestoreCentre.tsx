import PagePlaceholder from '../components/ui/PagePlaceholder';

export default function RestoreCentre() {
  return <PagePlaceholder title="Restore Centre" />;
}
