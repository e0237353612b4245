/** Answers the next file dialog that libBrozel.so shows, as a user would (test only). */
class BrozelTestDriver {
    static {
        System.loadLibrary("BrozelTestDriver");
    }

    /** Types `typed` into the file-name field (nothing when empty) and accepts; null cancels. */
    static native void answerNextDialog(String typed);
}
