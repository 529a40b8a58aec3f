import { motion } from 'framer-motion';
import Switch from '../../components/ui/Switch';
import { GAMING_SUGGESTIONS } from '../MouseKeyboard.data';

export default function GamingTab() {
  return (
    <div className="space-y-4">
      <section className="kesta-card border-kesta-accent/30 bg-kesta-accent/5" aria-label="Competitive Input Latency">
        <h2 className="font-semibold">Competitive Input Latency</h2>
        <p className="text-body-sm text-kesta-text-muted">
          These settings minimize the delay between your hand and what happens on screen. Combined with a 1000Hz polling rate,
          they can reduce input latency by 2-8ms.
        </p>
        <p className="mt-2 text-xs text-kesta-text-dim">A checklist of suggestions: the switches show what is suggested, not this PC's state.</p>
      </section>
      <div className="kesta-grid-2">
        {GAMING_SUGGESTIONS.map((g, index) => (
          <motion.div
            key={g.id}
            className="kesta-card-sm flex items-center gap-4"
            initial={{ opacity: 0, y: 6 }}
            animate={{ opacity: 1, y: 0 }}
            transition={{ delay: index * 0.05 }}
          >
            <div className="min-w-0 flex-1">
              <p className="font-medium">{g.name}</p>
              <p className="text-body-sm text-kesta-text-muted">{g.line}</p>
            </div>
            <Switch checked={g.state} label={`${g.name} (suggested ${g.state ? 'on' : 'off'})`} disabled onChange={() => undefined} />
          </motion.div>
        ))}
      </div>
    </div>
  );
}
