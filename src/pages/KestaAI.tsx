import clsx from 'clsx';
import { motion } from 'framer-motion';
import { AlertTriangle, Bot, CheckCircle, Copy, Info, Loader2, MessageSquarePlus, Send, Trash2, User } from 'lucide-react';
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { useLatestRequest } from '../api/latestRequest';
import { useNotify } from '../components/kit/notify';
import { useBusyIds } from '../components/kit/useBusyIds';
import type { AIActionProposal } from '../api/types';
import { copyText } from '../lib/copy';
import { uuidV4 } from '../lib/uuid';
import { useAppStore, type AiStatus } from '../store/appStore';
import { useAiModel } from '../store/aiModel';
import { askAssistant, checkAssistant } from '../features/assistant/askAssistant';
import {
  ANALYSING_TEXT,
  ANALYSIS_FAILED_REPLY,
  HEAD_LINE,
  KNOWLEDGE_MODE,
  KNOWLEDGE_MODE_HINT,
  PLACEHOLDER_READY,
  PLACEHOLDER_WAITING,
  SUGGESTED_QUESTIONS,
  WELCOME_NOTE,
  WELCOME_TEXT,
  WELCOME_TITLE,
  statusLine,
} from '../features/assistant/assistant.data';
import ProposalCard from './kestaAI/ProposalCard';
import { inPlaceText, tweakInPlace } from '../features/assistant/proposalState';
import { loadTweaks } from '../features/tweaks/tweakStore';
import { useTweaks } from '../features/tweaks/useTweaks';
import { useProposalAction } from '../features/assistant/useProposalAction';

export interface Message {
  id: string;
  role: 'user' | 'assistant';
  content: string;
  timestamp: number;
  proposals?: AIActionProposal[];
}

const statusChips: Record<AiStatus, { text: string; className: string; icon: typeof CheckCircle; spin?: boolean }> = {
  ready: { text: 'Ready', className: 'text-kesta-success', icon: CheckCircle },
  initializing: { text: 'Initializing...', className: 'text-kesta-warning', icon: Loader2, spin: true },
  error: { text: 'Error', className: 'text-kesta-error', icon: AlertTriangle },
  offline: { text: 'Offline', className: 'text-kesta-text-dim', icon: Info },
};

// A proposal's place in the chat: the message it came with and its
// position there. Proposal ids repeat (the same question asked twice, or one
// reply that names a proposal twice), so the id alone cannot tell cards
// apart.
const cardKey = (messageId: string, index: number) => `${messageId}:${index}`;

function BotTile({ large }: { large?: boolean }) {
  return (
    <span
      className={clsx(
        'kesta-accent-gradient-bg flex shrink-0 items-center justify-center rounded-xl text-white',
        large ? 'h-16 w-16' : 'h-10 w-10',
      )}
    >
      <Bot className={large ? 'h-8 w-8' : 'h-5 w-5'} aria-hidden />
    </span>
  );
}

function StatusChip({ status }: { status: AiStatus }) {
  const chip = statusChips[status] ?? statusChips.offline;
  const Icon = chip.icon;
  const noModel = useAiModel((s) => s.loaded === false);
  const knowledgeOnly = status === 'ready' && noModel;
  return (
    <span
      className={clsx('kesta-badge gap-1.5 border bg-kesta-panel-hover', chip.className)}
      title={knowledgeOnly ? KNOWLEDGE_MODE_HINT : undefined}
      data-testid="ai-status-chip"
    >
      <Icon className={clsx('h-3.5 w-3.5', chip.spin && 'animate-spin')} aria-hidden />
      {chip.text}
      {knowledgeOnly && <span className="text-kesta-text-muted">• {KNOWLEDGE_MODE}</span>}
    </span>
  );
}

export default function KestaAI() {
  const getAIRecommendations = checkAssistant;
  const aiStatus = useAppStore((s) => s.aiStatus);
  const setAiStatus = useAppStore((s) => s.setAiStatus);
  const notify = useNotify();
  const runProposal = useProposalAction();
  const { isBusy, run } = useBusyIds();

  const [messages, setMessages] = useState<Message[]>([]);
  const [input, setInput] = useState('');
  const [isLoading, setIsLoading] = useState(false);
  const [showSuggestions, setShowSuggestions] = useState(true);
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(() => new Set());
  // "Clear chat" (or leaving) makes the question in flight stale: its
  // answer is dropped instead of landing in the emptied conversation.
  const questions = useLatestRequest();
  // The send path is blocked at once, before the next render shows it.
  const sending = useRef(false);
  const endRef = useRef<HTMLDivElement>(null);

  // While the store still says "initializing", one cheap command tells
  // whether the assistant answers at all. The start-up's own result wins
  // if it arrives first.
  useEffect(() => {
    if (aiStatus !== 'initializing') return;
    const settle = (status: AiStatus) => {
      if (useAppStore.getState().aiStatus === 'initializing') setAiStatus(status);
    };
    getAIRecommendations().then(
      () => settle('ready'),
      () => settle('error'),
    );
  }, [aiStatus, getAIRecommendations, setAiStatus]);

  useLayoutEffect(() => {
    endRef.current?.scrollIntoView?.({ behavior: 'smooth', block: 'end' });
  }, [messages, isLoading]);

  // Proposals of tweaks already in place show as such; the catalogue is
  // read with each answer, so a card tells the state of its own moment.
  const { catalogue } = useTweaks();
  const inPlaceOf = (p: AIActionProposal) => {
    const tweak = tweakInPlace(catalogue, p);
    return tweak ? inPlaceText(tweak) : null;
  };

  const send = useCallback(
    async (text: string) => {
      if (text.trim() === '' || sending.current) return;
      sending.current = true;
      const request = questions.begin();
      setMessages((m) => [...m, { id: uuidV4(), role: 'user', content: text, timestamp: Date.now() }]);
      setInput('');
      setShowSuggestions(false);
      setIsLoading(true);
      let answer: Message;
      try {
        // The snapshot as it stands when the question is sent; the page
        // draws nothing from it, so it does not redraw on every refresh.
        const [reply] = await Promise.all([askAssistant(text), loadTweaks()]);
        answer = { id: uuidV4(), role: 'assistant', content: reply.summary, timestamp: Date.now(), proposals: reply.proposals };
      } catch (err) {
        if (!request.isCurrent()) return;
        notify.failed('AI Error', err);
        answer = { id: uuidV4(), role: 'assistant', content: ANALYSIS_FAILED_REPLY, timestamp: Date.now() };
      } finally {
        if (request.isCurrent()) {
          sending.current = false;
          setIsLoading(false);
        }
      }
      if (!request.isCurrent()) return;
      setMessages((m) => [...m, answer]);
    },
    [notify, questions],
  );

  const clearChat = () => {
    questions.cancelAll();
    sending.current = false;
    setIsLoading(false);
    setMessages([]);
    setExpanded(new Set());
    setShowSuggestions(true);
  };

  const toggleCard = (key: string) =>
    setExpanded((prev) => {
      const next = new Set(prev);
      if (next.has(key)) next.delete(key);
      else next.add(key);
      return next;
    });

  const copyMessage = async (content: string) => {
    if (await copyText(content)) notify.success('Copied', 'Message copied to clipboard');
    else notify.error('Copy Failed', 'The clipboard did not accept the message.');
  };

  const ready = aiStatus === 'ready';
  const inputDisabled = isLoading || !ready;
  const onKeyDown = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (e.key === 'Enter' && !e.shiftKey && !e.nativeEvent.isComposing) {
      e.preventDefault();
      void send(input);
    }
  };

  return (
    <div className="flex h-[calc(100vh-7.5rem)] min-h-[32rem] flex-col gap-4">
      <header className="kesta-card-sm flex flex-wrap items-center gap-3">
        <BotTile />
        <div className="min-w-0 flex-1">
          <h1 className="text-heading-lg font-bold">Kesta AI</h1>
          <p className="text-body-xs text-kesta-text-muted">{HEAD_LINE}</p>
        </div>
        <StatusChip status={aiStatus} />
        <button type="button" className="kesta-btn-ghost p-2" title="New conversation" aria-label="New conversation" onClick={clearChat}>
          <MessageSquarePlus className="h-4 w-4" aria-hidden />
        </button>
        <button type="button" className="kesta-btn-ghost p-2" title="Clear chat" aria-label="Clear chat" onClick={clearChat}>
          <Trash2 className="h-4 w-4" aria-hidden />
        </button>
      </header>

      <section className="kesta-panel min-h-0 flex-1 overflow-y-auto p-4" aria-label="Conversation" data-testid="chat">
        {messages.length === 0 && showSuggestions && (
          <div className="mx-auto flex max-w-2xl flex-col items-center gap-4 py-8 text-center">
            <BotTile large />
            <h2 className="text-display-sm font-bold">{WELCOME_TITLE}</h2>
            <p className="text-body-sm text-kesta-text-muted">{WELCOME_TEXT}</p>
            <div className="flex flex-wrap justify-center gap-2">
              {SUGGESTED_QUESTIONS.map((q, i) => (
                <motion.button
                  key={q}
                  type="button"
                  className="kesta-btn-secondary kesta-btn-sm"
                  initial={{ opacity: 0, y: 4 }}
                  animate={{ opacity: 1, y: 0 }}
                  transition={{ delay: 0.1 + 0.05 * i }}
                  disabled={inputDisabled}
                  onClick={() => void send(q)}
                >
                  {q}
                </motion.button>
              ))}
            </div>
            <p className="text-xs text-kesta-text-dim">{WELCOME_NOTE}</p>
          </div>
        )}

        <ol className="space-y-4">
          {messages.map((m, i) => {
            const mine = m.role === 'user';
            return (
              <motion.li
                key={m.id}
                className={clsx('flex gap-3', mine && 'flex-row-reverse')}
                initial={{ opacity: 0, y: 6 }}
                animate={{ opacity: 1, y: 0 }}
                transition={{ delay: Math.min(i, 4) * 0.05 }}
                data-testid={`message-${m.role}`}
              >
                <span
                  className={clsx(
                    'flex h-8 w-8 shrink-0 items-center justify-center rounded-lg',
                    mine ? 'bg-kesta-accent/15 text-kesta-accent' : 'bg-kesta-panel-hover text-kesta-text-muted',
                  )}
                >
                  {mine ? <User className="h-4 w-4" aria-hidden /> : <Bot className="h-4 w-4" aria-hidden />}
                </span>
                <div className={clsx('flex max-w-[85%] flex-col gap-2', mine && 'items-end')}>
                  <div
                    className={clsx(
                      'rounded-2xl border px-4 py-3',
                      mine ? 'border-kesta-accent/30 bg-kesta-accent/10' : 'bg-kesta-panel-hover',
                    )}
                  >
                    {/* Plain text only: whatever the user or the assistant wrote is shown, never interpreted. */}
                    <p className="whitespace-pre-wrap break-words text-body-sm" data-testid="message-text">
                      {m.content}
                    </p>
                  </div>
                  {m.proposals && m.proposals.length > 0 && (
                    <div className="w-full space-y-2">
                      {m.proposals.map((p, index) => {
                        const key = cardKey(m.id, index);
                        return (
                          <ProposalCard
                            key={key}
                            proposal={p}
                            expanded={expanded.has(key)}
                            pending={isBusy(key)}
                            inPlace={inPlaceOf(p)}
                            onToggle={() => toggleCard(key)}
                            onConfirm={() => void run(key, () => runProposal(p))}
                          />
                        );
                      })}
                    </div>
                  )}
                  <div className="flex items-center gap-2 text-xs text-kesta-text-dim">
                    <span>{new Date(m.timestamp).toLocaleTimeString()}</span>
                    <button
                      type="button"
                      className="kesta-btn-ghost p-1"
                      title="Copy"
                      aria-label="Copy"
                      onClick={() => void copyMessage(m.content)}
                    >
                      <Copy className="h-3.5 w-3.5" aria-hidden />
                    </button>
                  </div>
                </div>
              </motion.li>
            );
          })}
          {isLoading && (
            <li className="flex gap-3" data-testid="analysing">
              <span className="flex h-8 w-8 shrink-0 items-center justify-center rounded-lg bg-kesta-panel-hover text-kesta-text-muted">
                <Bot className="h-4 w-4" aria-hidden />
              </span>
              <div className="flex items-center gap-3 rounded-2xl border bg-kesta-panel-hover px-4 py-3 text-body-sm text-kesta-text-muted">
                <Loader2 className="h-4 w-4 animate-spin text-kesta-accent" aria-hidden />
                <span className="flex gap-1" aria-hidden>
                  {[0, 150, 300].map((delay) => (
                    <span
                      key={delay}
                      className="h-1.5 w-1.5 animate-bounce rounded-full bg-kesta-text-muted"
                      style={{ animationDelay: `${delay}ms` }}
                    />
                  ))}
                </span>
                {ANALYSING_TEXT}
              </div>
            </li>
          )}
        </ol>
        <div ref={endRef} />
      </section>

      <footer>
        <div className="relative">
          <textarea
            className="kesta-input max-h-48 min-h-[56px] resize-none pr-14"
            rows={1}
            value={input}
            placeholder={ready ? PLACEHOLDER_READY : PLACEHOLDER_WAITING}
            aria-label="Message to Kesta AI"
            disabled={inputDisabled}
            onChange={(e) => setInput(e.target.value)}
            onKeyDown={onKeyDown}
          />
          <button
            type="button"
            className="kesta-btn-primary absolute bottom-2.5 right-2.5 p-2"
            aria-label="Send"
            disabled={input.trim() === '' || inputDisabled}
            onClick={() => void send(input)}
          >
            {isLoading ? <Loader2 className="h-4 w-4 animate-spin" aria-hidden /> : <Send className="h-4 w-4" aria-hidden />}
          </button>
        </div>
        <p className="mt-2 text-center text-xs text-kesta-text-dim" data-testid="ai-status-line">
          {statusLine(aiStatus)}
        </p>
      </footer>
    </div>
  );
}
