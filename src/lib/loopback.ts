// Where the loopback mode's page script keeps this tab's command token.
export const LOOPBACK_TOKEN_KEY = 'quillbright-token';
