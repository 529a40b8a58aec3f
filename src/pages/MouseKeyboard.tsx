import PagePlaceholder from '../components/ui/PagePlaceholder';

export default function MouseKeyboard() {
  return <PagePlaceholder title="Mouse & Keyboard" />;
}
