import { useCallback } from 'react';
import { useNavigate } from 'react-router-dom';
import { useNotify } from '../../components/kit/notify';
import type { AIActionProposal } from '../../api/types';
import { errorText } from '../../lib/bridge';
import { failedChecks } from '../../lib/diagnostics';
import { formatBytes } from '../../lib/format';
import type { CleanupResult } from '../../api/types';
import { notRemovedLines } from '../cleanup/cleanup';
import { confirmRiskyChanges } from '../tweaks/riskQuestion';
import { applyTweak } from '../tweaks/tweakCalls';
import { tweakFor } from '../tweaks/tweakRules';
import { ALREADY_APPLIED_TITLE, loadTweaks, useTweakStore, wasAlreadyAtTarget } from '../tweaks/tweakStore';
import { inPlaceText, tweakInPlace } from './proposalState';
import { api } from '../../api/client';
import { CLEANUP_ERRORS_SHOWN, CLOUDFLARE_DNS, GOOGLE_DNS } from './assistant.data';

function cleanupErrors(errors: unknown): string[] {
  return Array.isArray(errors) ? errors.map((e) => (typeof e === 'string' ? e : errorText(e))) : [];
}

function namedErrors(errors: string[]): string {
  const shown = errors.slice(0, CLEANUP_ERRORS_SHOWN).join('; ');
  const more = errors.length - CLEANUP_ERRORS_SHOWN;
  return more > 0 ? `${shown}; and ${more} more` : shown;
}

// Carries out one confirmed proposal and says how it went. Every path ends
// in at most one notice; a failure shows the command's own text.
export function useProposalAction() {
  const navigate = useNavigate();
  const notify = useNotify();

  const act = useCallback(
    async (p: AIActionProposal): Promise<void> => {
      switch (p.actionType) {
        case 'apply_tweak': {
          if (!p.tweakId) throw new Error('No tweak ID provided');
          // Read now, not when the card was drawn: a tweak already in place
          // is said to be so, and nothing is written (no 0 → 0 history row).
          await loadTweaks();
          const held = tweakInPlace(useTweakStore.getState().catalogue, p);
          if (held) {
            notify.info(ALREADY_APPLIED_TITLE, inPlaceText(held));
            return;
          }
          // A high-risk tweak asks the question every page asks, from the
          // catalogue just read; Cancel sends nothing.
          const tweak = tweakFor(useTweakStore.getState().catalogue, p.tweakId);
          if (tweak && !(await confirmRiskyChanges([tweak]))) return;
          const reply = await applyTweak(p.tweakId);
          await loadTweaks();
          if (reply?.success !== true) throw new Error(reply?.message || `${p.title} was not applied`);
          // Put in place since the read above (another window, another
          // program): nothing was written, and the command says so.
          if (wasAlreadyAtTarget(reply)) notify.info(ALREADY_APPLIED_TITLE, reply.message);
          else notify.success('Applied', typeof reply.newValue === 'string' ? `${p.title}: set to ${reply.newValue}` : p.title);
          return;
        }
        case 'change_dns': {
          const dns = p.id.includes('cloudflare') ? CLOUDFLARE_DNS : GOOGLE_DNS;
          await api.changeDns(dns.primary, dns.secondary);
          // Named by the servers set, not by the proposal's title ("Switch to ...").
          notify.success('Applied', `DNS changed to ${dns.name} (${dns.primary}, ${dns.secondary})`);
          return;
        }
        case 'run_cleanup': {
          if (!p.cleanupCategory) throw new Error('No cleanup category provided');
          const result: CleanupResult = await api.runCleanup([p.cleanupCategory]);
          const freed = `${formatBytes(result?.freedSpace)} freed`;
          const errors = cleanupErrors(result?.errors);
          // What stayed makes the notice a warning, named with its reason.
          const stayed = notRemovedLines(result).join(' ');
          if (errors.length > 0) {
            const named = [stayed, namedErrors(errors)].filter((t) => t !== '').join(' ');
            notify.warning('Cleanup Finished With Errors', `${p.title}: ${freed}. ${named}`);
          } else if (stayed !== '') notify.warning('Cleanup Incomplete', `${p.title}: ${freed}. ${stayed}`);
          else notify.success('Cleanup Complete', `${p.title}: ${freed}`);
          return;
        }
        case 'run_diagnostics': {
          const outcome = failedChecks(await api.runNetworkDiagnostics());
          if (outcome.passed) notify.success('Complete', 'Network diagnostics finished');
          else {
            const which = outcome.failed.length > 0 ? outcome.failed.join('; ') : 'the diagnostics reported a problem';
            notify.warning('Network Problems Found', `Failed checks: ${which}`);
          }
          return;
        }
        case 'disable_fullscreen_optimizations':
          await api.disableFullscreenOptimizations();
          notify.success('Applied', 'Fullscreen optimizations disabled');
          return;
        case 'set_power_plan':
          notify.info('Redirecting', 'Opening Power Management to change power plan');
          navigate('/power-management');
          return;
        case 'open_page':
          if (!p.settingsPage) return;
          notify.info('Redirecting', `Opening ${p.settingsPage}`);
          navigate(`/${p.settingsPage.replace(/^\/+/, '')}`);
          return;
        default:
          notify.info('Action', `${p.title} - Opening relevant page`);
      }
    },
    [navigate, notify],
  );

  return useCallback(
    async (p: AIActionProposal): Promise<void> => {
      try {
        await act(p);
      } catch (err) {
        notify.failed('Failed', err);
      }
    },
    [act, notify],
  );
}
