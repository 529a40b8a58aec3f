import PagePlaceholder from '../components/ui/PagePlaceholder';

export default function AdvancedTweaks() {
  return <PagePlaceholder title="Advanced Tweaks" />;
}
