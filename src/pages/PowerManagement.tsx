import PagePlaceholder from '../components/ui/PagePlaceholder';

export default function PowerManagement() {
  return <PagePlaceholder title="Power Management" />;
}
