/** The Java side of libBrozel.so, as the applications declare it. */
public class Brozel {
    static {
        System.loadLibrary("Brozel");
    }

    public static native String showDialog(int owner, int kind, String path, String filter,
                                           String title, String defaultExtension);

    public static native int getHWND(String title);
}
