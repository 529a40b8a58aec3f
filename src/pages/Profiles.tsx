import PagePlaceholder from '../components/ui/PagePlaceholder';

export default function Profiles() {
  return <PagePlaceholder title="Profiles" />;
}
