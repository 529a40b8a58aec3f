/** @type {import('tailwindcss').Config} */
// One dark look: the palette lives here as utility colours and, for the
// part that plain CSS needs, as custom properties in src/index.css.
export default {
  content: ['./index.html', './src/**/*.{ts,tsx}'],
  // The theme word in the store has no visual effect, so nothing keys off a
  // class on the document.
  darkMode: 'class',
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
          bg: '#0D0D0D',
          panel: '#141414',
          'panel-hover': '#1A1A1A',
          border: '#2A2A2A',
          'border-hover': '#333333',
          text: '#F5F5F5',
          'text-muted': '#A0A0A0',
          'text-dim': '#6B6B6B',
          accent: '#E63946',
          'accent-hover': '#FF4444',
          'accent-light': '#FF6B6B',
          'accent-dim': '#8B1A1A',
          success: '#2ECC71',
          warning: '#F39C12',
          error: '#E74C3C',
          info: '#3498DB',
        },
      },
      borderColor: {
        DEFAULT: '#2A2A2A',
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
        panel: '0 4px 24px rgba(0, 0, 0, .5), 0 1px 3px rgba(0, 0, 0, .6)',
        glow: '0 0 10px rgba(230,57,70,.3)',
        'glow-strong': '0 0 20px rgba(230,57,70,.4)',
        lg: '0 10px 15px -3px rgba(0, 0, 0, .4), 0 4px 6px -4px rgba(0, 0, 0, .3)',
        '2xl': '0 25px 50px -12px rgba(0, 0, 0, .5)',
        tab: '0 1px 2px 0 rgba(0, 0, 0, .3)',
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
