export default function SampleNote({ text }: { text: string }) {
  return (
    <p className="rounded-lg border border-kesta-info/30 bg-kesta-info/10 px-3 py-2 text-body-xs text-kesta-info" data-testid="sample-note">
      {text}
    </p>
  );
}
