import PagePlaceholder from '../components/ui/PagePlaceholder';

export default function KestaAI() {
  return <PagePlaceholder title="Kesta AI" />;
}
