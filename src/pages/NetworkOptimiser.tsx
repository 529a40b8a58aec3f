import PagePlaceholder from '../components/ui/PagePlaceholder';

export default function NetworkOptimiser() {
  return <PagePlaceholder title="Network Optimiser" />;
}
