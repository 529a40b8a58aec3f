import PagePlaceholder from '../components/ui/PagePlaceholder';

export default function Performance() {
  return <PagePlaceholder title="Performance" />;
}
