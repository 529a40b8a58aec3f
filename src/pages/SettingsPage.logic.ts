import type { OsInfo } from '../api/types';
import { DEFAULT_OS_TEXT } from './SettingsPage.data';

// The system as a person names it, with its build once: "Windows 11 Pro
// (build 22631)". The name alone when the build is unknown or already in it.
export function osText(os: Partial<OsInfo> | null | undefined): string {
  const name = typeof os?.name === 'string' ? os.name.trim() : '';
  const build = typeof os?.build === 'string' ? os.build.trim() : '';
  if (!name) return build ? `${DEFAULT_OS_TEXT} (build ${build})` : DEFAULT_OS_TEXT;
  if (!build || name.includes(build)) return name;
  return `${name} (build ${build})`;
}
