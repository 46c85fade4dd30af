// Settings of the build: the program's version and the addresses it opens.

declare const __OMBRAVEL_VERSION__: string;

/** The version of this build, from package.json. */
export const programVersion: string = __OMBRAVEL_VERSION__;

/** The page "Report an Issue…" opens (VITE_FEEDBACK_URL in .env). */
export const feedbackPage: string = import.meta.env.VITE_FEEDBACK_URL;
