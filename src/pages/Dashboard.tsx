import PagePlaceholder from '../components/ui/PagePlaceholder';

export default function Dashboard() {
  return <PagePlaceholder title="Dashboard" />;
}
