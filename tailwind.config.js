/** @type {import('tailwindcss').Config} */
// Two looks, dark and light: the palette's values live as custom properties
// in src/index.css (one set per look), and the utility colours here read
// them, so every class follows the look the document carries.
export default {
  content: ['./index.html', './src/**/*.{ts,tsx}'],
  // The look is chosen by the data-theme attribute on the document element.
  darkMode: ['selector', '[data-theme="dark"]'],
  theme: {
    screens: {
      sm: '640px',
      md: '768px',
      lg: '1024px',
      xl: '1280px',
    },
    extend: {
      colors: {
        kesta: {
          bg: 'rgb(var(--kesta-bg) / <alpha-value>)',
          panel: 'rgb(var(--kesta-panel) / <alpha-value>)',
          'panel-hover': 'rgb(var(--kesta-panel-hover) / <alpha-value>)',
          border: 'rgb(var(--kesta-border) / <alpha-value>)',
          'border-hover': 'rgb(var(--kesta-border-hover) / <alpha-value>)',
          text: 'rgb(var(--kesta-text) / <alpha-value>)',
          'text-muted': 'rgb(var(--kesta-text-muted) / <alpha-value>)',
          'text-dim': 'rgb(var(--kesta-text-dim) / <alpha-value>)',
          accent: 'rgb(var(--kesta-accent) / <alpha-value>)',
          'accent-hover': 'rgb(var(--kesta-accent-hover) / <alpha-value>)',
          'accent-light': 'rgb(var(--kesta-accent-light) / <alpha-value>)',
          'accent-dim': 'rgb(var(--kesta-accent-dim) / <alpha-value>)',
          success: 'rgb(var(--kesta-success) / <alpha-value>)',
          warning: 'rgb(var(--kesta-warning) / <alpha-value>)',
          error: 'rgb(var(--kesta-error) / <alpha-value>)',
          info: 'rgb(var(--kesta-info) / <alpha-value>)',
        },
      },
      borderColor: {
        DEFAULT: 'rgb(var(--kesta-border) / <alpha-value>)',
      },
      fontFamily: {
        sans: ['Inter', 'system-ui', '-apple-system', 'BlinkMacSystemFont', '"Segoe UI"', 'Roboto', 'sans-serif'],
        mono: ['"JetBrains Mono"', '"Fira Code"', 'Consolas', 'monospace'],
      },
      fontSize: {
        'display-md': ['2.25rem', { lineHeight: '1.2', letterSpacing: '-0.01em' }],
        'display-sm': ['1.75rem', { lineHeight: '1.25' }],
        'heading-lg': ['1.25rem', { lineHeight: '1.35' }],
        'heading-md': ['1.125rem', { lineHeight: '1.4' }],
        'heading-sm': ['1rem', { lineHeight: '1.45' }],
        body: ['1rem', { lineHeight: '1.6' }],
        'body-sm': ['0.875rem', { lineHeight: '1.55' }],
        'body-xs': ['0.8125rem', { lineHeight: '1.5' }],
      },
      zIndex: {
        sidebar: '100',
        topbar: '110',
      },
      boxShadow: {
        panel: 'var(--shadow-panel)',
        glow: '0 0 10px rgba(230,57,70,.3)',
        'glow-strong': '0 0 20px rgba(230,57,70,.4)',
        lg: 'var(--shadow-lg)',
        '2xl': 'var(--shadow-2xl)',
        tab: 'var(--shadow-tab)',
      },
      keyframes: {
        pulseSoft: {
          '0%, 100%': { opacity: '1' },
          '50%': { opacity: '0.7' },
        },
        fadeIn: {
          from: { opacity: '0', transform: 'translateY(-4px)' },
          to: { opacity: '1', transform: 'translateY(0)' },
        },
      },
      animation: {
        'pulse-soft': 'pulseSoft 2s ease-in-out infinite',
        'spin-slow': 'spin 3s linear infinite',
        in: 'fadeIn 0.3s ease-out',
      },
    },
  },
  plugins: [],
};
