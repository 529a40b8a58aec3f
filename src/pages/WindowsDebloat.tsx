import PagePlaceholder from '../components/ui/PagePlaceholder';

export default function WindowsDebloat() {
  return <PagePlaceholder title="Windows Debloat" />;
}
