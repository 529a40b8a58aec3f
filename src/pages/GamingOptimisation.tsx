import PagePlaceholder from '../components/ui/PagePlaceholder';

export default function GamingOptimisation() {
  return <PagePlaceholder title="Gaming Optimisation" />;
}
