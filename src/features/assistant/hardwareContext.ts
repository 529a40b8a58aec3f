import type { SystemInfo } from '../../api/types';

// What the assistant is told about this PC with each question. Keys whose
// value was not read are left out rather than sent as null or 0.
export function hardwareContext(info: SystemInfo | null | undefined): Record<string, unknown> {
  if (!info) return {};
  const ctx: Record<string, unknown> = {};
  const put = (key: string, value: unknown) => {
    if (value !== undefined && value !== null) ctx[key] = value;
  };
  put('cpu', info.cpu?.name);
  put('cpuCores', info.cpu?.cores);
  put('cpuThreads', info.cpu?.threads);
  const gpu = Array.isArray(info.gpu) ? info.gpu[0] : undefined;
  put('gpu', gpu?.name);
  put('gpuVendor', gpu?.vendor);
  put('gpuVRAM', gpu?.memoryTotal);
  put('ramTotal', info.memory?.total);
  put('ramUsed', info.memory?.used);
  if (info.os && (info.os.name !== undefined || info.os.version !== undefined)) {
    put('os', `${info.os.name ?? ''} ${info.os.version ?? ''}`.trim());
  }
  if (Array.isArray(info.storage)) {
    ctx.storage = info.storage.map((s) => ({ name: s.name, total: s.total, used: s.used }));
  }
  return ctx;
}
