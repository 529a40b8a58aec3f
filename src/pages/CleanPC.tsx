import PagePlaceholder from '../components/ui/PagePlaceholder';

export default function CleanPC() {
  return <PagePlaceholder title="Clean PC" />;
}
