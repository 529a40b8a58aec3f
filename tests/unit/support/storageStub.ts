// A local storage that keeps items in a map, can be emptied, made to refuse
// writes, or made unreachable altogether (reading the property throws, as a
// browser does when storage is blocked).
export class StorageStub implements Storage {
  private items = new Map<string, string>();
  refuseWrites = false;

  get length() {
    return this.items.size;
  }
  clear() {
    this.items.clear();
  }
  getItem(key: string) {
    return this.items.has(key) ? (this.items.get(key) as string) : null;
  }
  key(index: number) {
    return [...this.items.keys()][index] ?? null;
  }
  removeItem(key: string) {
    this.items.delete(key);
  }
  setItem(key: string, value: string) {
    if (this.refuseWrites) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    this.items.set(key, String(value));
    this.writes.push(String(value));
  }
  // Every text written, in order.
  readonly writes: string[] = [];
}

export function installLocalStorage(stub: Storage | 'unreachable'): void {
  Object.defineProperty(window, 'localStorage', {
    configurable: true,
    get() {
      if (stub === 'unreachable') throw new DOMException('Access is denied for this document.', 'SecurityError');
      return stub;
    },
  });
}
