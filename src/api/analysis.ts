// The assistant's analysis reply, read defensively.
import type { AIActionProposal } from './types';

const text = (v: unknown): string => (typeof v === 'string' ? v : '');
const optionalText = (v: unknown): string | null => (typeof v === 'string' && v !== '' ? v : null);

// A reply read defensively: every proposal gets the shape the page draws,
// and items that are not objects are dropped instead of breaking the chat.
export function analysisOf(reply: unknown): { summary: string; proposals: AIActionProposal[] } {
  const r = (reply !== null && typeof reply === 'object' ? reply : {}) as Record<string, unknown>;
  const list = Array.isArray(r.proposals) ? r.proposals : [];
  const proposals = list
    .filter((p): p is Record<string, unknown> => p !== null && typeof p === 'object' && !Array.isArray(p))
    .map((p) => ({
      id: text(p.id),
      actionType: text(p.actionType),
      title: text(p.title),
      description: text(p.description),
      riskLevel: text(p.riskLevel),
      requiresAdmin: p.requiresAdmin === true,
      tweakId: optionalText(p.tweakId),
      cleanupCategory: optionalText(p.cleanupCategory),
      settingsPage: optionalText(p.settingsPage),
      estimatedImpact: text(p.estimatedImpact),
      cannotUndo: optionalText(p.cannotUndo),
    }));
  return { summary: typeof r.summary === 'string' ? r.summary : String(r.summary ?? ''), proposals };
}
