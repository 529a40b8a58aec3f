// Offers generated text as a file download. The object address is revoked
// a little later, once the download has surely taken the bytes. Answers
// whether the download could be started.
export function downloadText(fileName: string, text: string, type = 'text/plain'): boolean {
  try {
    const url = URL.createObjectURL(new Blob([text], { type }));
    const link = document.createElement('a');
    link.href = url;
    link.download = fileName;
    link.rel = 'noopener';
    link.style.display = 'none';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10_000);
    return true;
  } catch (err) {
    console.warn(`Could not offer ${fileName} as a download:`, err);
    return false;
  }
}

export function downloadJson(fileName: string, value: unknown): boolean {
  let text: string;
  try {
    text = JSON.stringify(value, null, 2);
  } catch (err) {
    console.warn(`Could not write ${fileName}:`, err);
    return false;
  }
  return downloadText(fileName, text, 'application/json');
}
