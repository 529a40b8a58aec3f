import PagePlaceholder from '../components/ui/PagePlaceholder';

export default function HardwareInfo() {
  return <PagePlaceholder title="Hardware Information" />;
}
