import clsx from 'clsx';
import {
  Activity,
  AlertTriangle,
  Battery,
  CheckCircle,
  ChevronDown,
  ExternalLink,
  Globe,
  HelpCircle,
  Info,
  Loader2,
  Monitor,
  Sparkles,
  Trash2,
  Wrench,
  type LucideIcon,
} from 'lucide-react';
import { useEffect, useId, useRef } from 'react';
import ValueBox from '../../components/ui/ValueBox';
import type { AIActionProposal } from '../../api/types';
import { DNS_READ_FAILED, dnsConfirmBlock, replacedDnsText, useDnsInUse } from '../../features/assistant/dnsInUse';

interface RiskLook {
  card: string;
  text: string;
  icon: LucideIcon;
}

// Class names written out whole so the stylesheet build keeps them.
const riskLooks: Record<string, RiskLook> = {
  none: { card: 'border-kesta-success/30 bg-kesta-success/5', text: 'text-kesta-success', icon: CheckCircle },
  low: { card: 'border-kesta-info/30 bg-kesta-info/5', text: 'text-kesta-info', icon: Info },
  medium: { card: 'border-kesta-warning/30 bg-kesta-warning/5', text: 'text-kesta-warning', icon: AlertTriangle },
  high: { card: 'border-kesta-error/30 bg-kesta-error/5', text: 'text-kesta-error', icon: AlertTriangle },
};
const mutedLook: RiskLook = {
  card: 'border-kesta-text-muted/30 bg-kesta-text-muted/5',
  text: 'text-kesta-text-muted',
  icon: HelpCircle,
};

const actionIcons: Record<string, LucideIcon> = {
  apply_tweak: Wrench,
  change_dns: Globe,
  run_cleanup: Trash2,
  run_diagnostics: Activity,
  disable_fullscreen_optimizations: Monitor,
  set_power_plan: Battery,
  open_page: ExternalLink,
};

const capitalise = (word: string) => (word ? word[0].toUpperCase() + word.slice(1) : word);

// "run_cleanup" → "Run Cleanup"; "unknown" when there is none.
export function actionTypeLabel(actionType: string): string {
  if (!actionType) return 'unknown';
  return actionType.split('_').map(capitalise).join(' ');
}

// "Low risk", "High risk"; a proposal without risk reads "No risk".
export function riskLabel(riskLevel: string): string {
  return riskLevel === 'none' ? 'No risk' : `${capitalise(riskLevel)} risk`;
}

interface ProposalCardProps {
  proposal: AIActionProposal;
  expanded: boolean;
  pending: boolean;
  // What says the proposal is already carried out (a tweak that holds its
  // recommended value); the card then offers nothing to confirm.
  inPlace?: string | null;
  onToggle: () => void;
  onConfirm: () => void;
}

export default function ProposalCard({ proposal: p, expanded, pending, inPlace, onToggle, onConfirm }: ProposalCardProps) {
  const look = riskLooks[p.riskLevel] ?? mutedLook;
  const RiskIcon = look.icon;
  const ActionIcon = actionIcons[p.actionType] ?? Sparkles;
  const bodyId = useId();
  return (
    <div className={clsx('rounded-xl border p-3', look.card)} data-testid="proposal-card" data-risk={p.riskLevel}>
      <button
        type="button"
        className="flex w-full items-start gap-3 text-left"
        aria-expanded={expanded}
        aria-controls={bodyId}
        onClick={onToggle}
      >
        <span className={clsx('mt-0.5 flex h-8 w-8 shrink-0 items-center justify-center rounded-lg bg-kesta-bg/60', look.text)}>
          <ActionIcon className="h-4 w-4" aria-hidden />
        </span>
        <span className="min-w-0 flex-1">
          <span className="flex items-center gap-2 font-medium">
            {p.title}
            {pending && <Loader2 className="h-4 w-4 animate-spin text-kesta-accent" aria-label="Running" />}
          </span>
          <span className="mt-0.5 line-clamp-2 block text-body-sm text-kesta-text-muted">{p.description}</span>
          <span className="mt-2 flex flex-wrap items-center gap-2 text-xs">
            <span className={clsx('kesta-badge gap-1 border', look.card, look.text)}>
              <RiskIcon className="h-3 w-3" aria-hidden />
              {riskLabel(p.riskLevel)}
            </span>
            {inPlace && (
              <span className="kesta-badge-success" data-testid="proposal-in-place">
                Already applied
              </span>
            )}
            {p.requiresAdmin && <span className="kesta-badge-warning">Admin required</span>}
            {!p.requiresAdmin && p.riskLevel !== 'none' && <span className="kesta-badge-dim">No admin needed</span>}
            {p.estimatedImpact && <span className="text-kesta-text-muted">{p.estimatedImpact}</span>}
          </span>
        </span>
        <ChevronDown
          className={clsx('mt-1 h-4 w-4 shrink-0 text-kesta-text-muted transition-transform', expanded && 'rotate-180')}
          aria-hidden
        />
      </button>
      {expanded && (
        <div id={bodyId} className="mt-3 space-y-3 border-t pt-3">
          <div className="grid grid-cols-1 gap-2 sm:grid-cols-2">
            <ValueBox label="Action Type" value={actionTypeLabel(p.actionType)} mono={false} />
            {p.tweakId && <ValueBox label="Tweak ID" value={p.tweakId} />}
            {p.cleanupCategory && <ValueBox label="Cleanup Category" value={p.cleanupCategory} />}
            {p.settingsPage && <ValueBox label="Opens Page" value={p.settingsPage} />}
          </div>
          {inPlace && (
            <p className="text-body-sm text-kesta-success" data-testid="proposal-in-place-note">
              {inPlace}
            </p>
          )}
          {p.actionType === 'change_dns' && !inPlace ? (
            <DnsActions pending={pending} onConfirm={onConfirm} onClose={onToggle} note={p.cannotUndo} />
          ) : (
            <>
              {!inPlace && <CannotUndoNote text={p.cannotUndo} />}
              <CardActions confirm={!inPlace} pending={pending} blocked={null} onConfirm={onConfirm} onClose={onToggle} />
            </>
          )}
        </div>
      )}
    </div>
  );
}

// What is lost for good, said above the Confirm.
function CannotUndoNote({ text }: { text: string | null }) {
  if (!text) return null;
  return (
    <p className="flex gap-2 rounded-lg border border-kesta-warning/30 bg-kesta-warning/10 p-2 text-body-sm" data-testid="proposal-cannot-undo">
      <AlertTriangle className="mt-0.5 h-4 w-4 shrink-0 text-kesta-warning" aria-hidden />
      {text}
    </p>
  );
}

interface ActionsProps {
  pending: boolean;
  onConfirm: () => void;
  onClose: () => void;
}

// Confirm (when there is something to confirm) and Close; a Confirm that
// cannot work yet is disabled and says why.
function CardActions({ confirm, pending, blocked, onConfirm, onClose }: ActionsProps & { confirm: boolean; blocked: string | null }) {
  const reasonId = useId();
  return (
    <div className="flex flex-wrap items-center gap-2">
      {confirm && (
        <button
          type="button"
          className="kesta-btn-primary kesta-btn-sm"
          disabled={pending || blocked !== null}
          aria-busy={pending || undefined}
          aria-describedby={blocked !== null ? reasonId : undefined}
          onClick={onConfirm}
        >
          {pending ? 'Applying...' : 'Confirm & Apply'}
        </button>
      )}
      <button type="button" className="kesta-btn-secondary kesta-btn-sm" onClick={onClose}>
        Close
      </button>
      {confirm && blocked !== null && (
        <span id={reasonId} className="text-xs text-kesta-text-dim" data-testid="proposal-blocked">
          {blocked}
        </span>
      )}
    </div>
  );
}

// A DNS change names the servers it replaces, read from Windows when the
// card opens and again after each run, since Quillbright keeps no record
// of them. Until they are read, it cannot be confirmed.
function DnsActions({ pending, onConfirm, onClose, note }: ActionsProps & { note: string | null }) {
  const inUse = useDnsInUse();
  const { reload } = inUse;
  const ran = useRef(pending);
  useEffect(() => {
    if (ran.current && !pending) void reload();
    ran.current = pending;
  }, [pending, reload]);
  const failure = inUse.loading ? null : inUse.error;
  const unread = !inUse.loading && (failure !== null || inUse.value?.state !== 'connected');
  const blocked = inUse.loading ? 'Reading the DNS servers in use...' : dnsConfirmBlock(inUse.value, failure);
  return (
    <>
      <div className="flex flex-wrap items-center gap-2 text-body-sm" data-testid="proposal-replaced-dns" role={unread ? 'alert' : undefined}>
        {inUse.loading ? (
          <span className="flex items-center gap-2 text-kesta-text-muted">
            <Loader2 className="h-4 w-4 animate-spin" aria-hidden />
            Reading the DNS servers Windows uses now...
          </span>
        ) : (
          <span className={failure !== null || inUse.value?.state === 'unread' ? 'text-kesta-error' : undefined}>
            {failure !== null ? `${DNS_READ_FAILED} ${failure}` : inUse.value ? replacedDnsText(inUse.value) : ''}
          </span>
        )}
        {unread && (
          <button type="button" className="kesta-btn-secondary kesta-btn-sm" onClick={() => void reload()}>
            Retry
          </button>
        )}
      </div>
      <CannotUndoNote text={note} />
      <CardActions confirm pending={pending} blocked={blocked} onConfirm={onConfirm} onClose={onClose} />
    </>
  );
}
