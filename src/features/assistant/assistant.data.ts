import type { AiStatus } from '../../store/appStore';

export const SUGGESTED_QUESTIONS = [
  'Lower my ping',
  'Improve gaming FPS',
  'Why is my PC slow?',
  'Optimize network for gaming',
  'Clean up disk space',
  'Reduce input lag',
  'Disable telemetry',
  'Speed up boot time',
  'Fix mouse acceleration',
  'Optimize RAM usage',
] as const;

export const HEAD_LINE = 'Local offline AI • Understands your intent, proposes actions, asks permission';
export const WELCOME_TITLE = 'Welcome to Kesta AI';
export const WELCOME_TEXT =
  "Your local, offline AI assistant. Tell me what you want to achieve and I'll analyze your system, propose specific actions with explanations, and execute them only with your permission.";
export const WELCOME_NOTE = 'All processing happens locally. No internet, API keys, or accounts required.';
export const ANALYSING_TEXT = 'Kesta AI is analyzing your request...';
export const ANALYSIS_FAILED_REPLY = "I'm sorry, I encountered an error analyzing your request. Please try again.";

export const PLACEHOLDER_READY = 'Ask me anything: "lower my ping", "improve FPS", "clean disk", "disable telemetry"...';
export const PLACEHOLDER_WAITING = 'Kesta AI is initializing...';

export function statusLine(status: AiStatus): string {
  if (status === 'ready') return 'Kesta AI runs locally • Analyzes intent → Proposes actions → Asks permission → Executes';
  if (status === 'initializing') return 'Loading AI model... This may take a moment on first launch';
  return 'Kesta AI is unavailable: it did not answer when Quillbright started. Restart Quillbright to try again.';
}

// Said beside "Ready" when no language model is installed.
export const KNOWLEDGE_MODE = 'Knowledge mode';
export const KNOWLEDGE_MODE_HINT =
  'No language model is installed: answers come from the built-in knowledge. A GGUF model placed in the "models" folder of the data folder is loaded at the next start.';

// DNS pairs a "change_dns" proposal sets: Cloudflare's when the proposal's
// id names it, Google's otherwise.
export const CLOUDFLARE_DNS = { name: 'Cloudflare DNS', primary: '1.1.1.1', secondary: '1.0.0.1' } as const;
export const GOOGLE_DNS = { name: 'Google DNS', primary: '8.8.8.8', secondary: '8.8.4.4' } as const;

// How many cleanup error texts a notice names before it only counts the rest.
export const CLEANUP_ERRORS_SHOWN = 3;
