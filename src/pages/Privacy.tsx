import PagePlaceholder from '../components/ui/PagePlaceholder';

export default function Privacy() {
  return <PagePlaceholder title="Privacy" />;
}
