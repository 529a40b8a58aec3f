import { create } from 'zustand';

// Whether the assistant has a language model: `init_ai` answers true when
// one loaded, false when it answers from its built-in knowledge only; null
// until the start-up sequence has asked.
export const useAiModel = create<{ loaded: boolean | null }>()(() => ({ loaded: null }));
