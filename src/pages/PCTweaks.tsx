import PagePlaceholder from '../components/ui/PagePlaceholder';

export default function PCTweaks() {
  return <PagePlaceholder title="PC Tweaks" />;
}
