import PagePlaceholder from '../components/ui/PagePlaceholder';

export default function OptimisationHistory() {
  return <PagePlaceholder title="Optimisation History" />;
}
