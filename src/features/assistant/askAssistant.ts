import { analysisOf } from '../../api/analysis';
import { api } from '../../api/client';
import { useSnapshotStore } from '../../store/snapshotStore';
import { hardwareContext } from './hardwareContext';

// One question to the assistant, with the machine as the snapshot holds it
// when the question is sent (read then, so the page need not redraw on each
// refresh).
export async function askAssistant(text: string): Promise<ReturnType<typeof analysisOf>> {
  return analysisOf(await api.analyzeAiIntent(text, hardwareContext(useSnapshotStore.getState().systemInfo)));
}

// The cheapest command the assistant answers: whether it answers at all.
export const checkAssistant = () => api.getAiRecommendations();
