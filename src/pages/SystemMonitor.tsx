import PagePlaceholder from '../components/ui/PagePlaceholder';

export default function SystemMonitor() {
  return <PagePlaceholder title="System Monitor" />;
}
