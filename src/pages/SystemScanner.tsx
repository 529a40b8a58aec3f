import PagePlaceholder from '../components/ui/PagePlaceholder';

export default function SystemScanner() {
  return <PagePlaceholder title="System Scanner" />;
}
