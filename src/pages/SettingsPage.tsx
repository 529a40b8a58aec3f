import PagePlaceholder from '../components/ui/PagePlaceholder';

export default function SettingsPage() {
  return <PagePlaceholder title="Settings" />;
}
