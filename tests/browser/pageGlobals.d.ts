// What the test page keeps of the calls the extension script makes outside
// itself (see pageSetup in browserProcess.js).

/** Each call of a native function: its name, then its arguments. */
declare var nativeCalls: unknown[][]

/** The texts given to Tovrin4CEF.Logger.info. */
declare var loggedInfo: string[]
