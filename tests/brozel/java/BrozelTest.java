import java.io.File;
import java.io.IOException;
import java.util.Objects;

/**
 * Loads libBrozel.so into this JVM and calls both native methods. Modes:
 * basic      no dialog: getHWND, kinds without a dialog, argument limits, null strings
 * nodisplay  no display at all: a dialog kind fails cleanly
 * badplatform  a Qt platform that is not installed: the same clean failure
 * dialogs    every dialog kind, answered by BrozelTestDriver (offscreen platform)
 * x11        on an X server beside an AWT frame: getHWND finds the frame, which then owns a dialog
 * Prints one line per failed check and exits with 1 when any failed.
 */
public class BrozelTest {
    private static int failures = 0;

    private static void check(String what, Object expected, Object actual) {
        if (!Objects.equals(expected, actual)) {
            failures++;
            System.out.println("FAILED " + what + ": expected <" + expected + "> got <" + actual + ">");
        } else {
            System.out.println("ok " + what);
        }
    }

    private static String repeat(String text, int count) {
        return text.repeat(count);
    }

    private static void basic() {
        check("getHWND of a title no window has", 0,
              Brozel.getHWND("No window has this title " + System.nanoTime()));
        check("getHWND of null", 0, Brozel.getHWND(null));

        String filter = "JPEG Files (*.jpg)|*.jpg|All Files (*.*)|*.*|";
        check("kind 5", "tmpfile", Brozel.showDialog(0, 5, "/tmp/a.jpg", filter, "Title", "jpg"));
        check("kind 5 in the low 16 bits", "tmpfile",
              Brozel.showDialog(0, 0x10005, "/tmp/a.jpg", filter, "Title", "jpg"));
        check("kind 0", "", Brozel.showDialog(0, 0, "/tmp/a.jpg", filter, "Title", "jpg"));
        check("kind 6", "", Brozel.showDialog(0, 6, "/tmp/a.jpg", filter, "Title", "jpg"));

        // Each argument may hold one byte less than its buffer (9360, 500, 80, 12 bytes).
        check("path of 9359 bytes", "tmpfile",
              Brozel.showDialog(0, 5, repeat("p", 9359), filter, "Title", "jpg"));
        check("path of 9360 bytes", null,
              Brozel.showDialog(0, 5, repeat("p", 9360), filter, "Title", "jpg"));
        check("path of 100000 bytes, dialog kind", null,
              Brozel.showDialog(0, 1, repeat("p", 100000), filter, "Title", "jpg"));
        check("filter of 499 bytes", "tmpfile",
              Brozel.showDialog(0, 5, "/tmp/", repeat("|", 499), "Title", "jpg"));
        check("filter of 500 bytes", null,
              Brozel.showDialog(0, 5, "/tmp/", repeat("|", 500), "Title", "jpg"));
        check("title of 79 bytes", "tmpfile",
              Brozel.showDialog(0, 5, "/tmp/", filter, repeat("t", 79), "jpg"));
        check("title of 80 bytes", null,
              Brozel.showDialog(0, 5, "/tmp/", filter, repeat("t", 80), "jpg"));
        // "\u00e9" is two bytes in UTF-8: 39 of them fit, 40 do not.
        check("title of 39 two-byte characters", "tmpfile",
              Brozel.showDialog(0, 5, "/tmp/", filter, repeat("\u00e9", 39), "jpg"));
        check("title of 40 two-byte characters", null,
              Brozel.showDialog(0, 5, "/tmp/", filter, repeat("\u00e9", 40), "jpg"));
        check("extension of 11 bytes", "tmpfile",
              Brozel.showDialog(0, 5, "/tmp/", filter, "Title", repeat("e", 11)));
        check("extension of 12 bytes", null,
              Brozel.showDialog(0, 5, "/tmp/", filter, "Title", repeat("e", 12)));

        check("null path", null, Brozel.showDialog(0, 5, null, filter, "Title", "jpg"));
        check("null filter", null, Brozel.showDialog(0, 1, "/tmp/", null, "Title", "jpg"));
        check("null title", null, Brozel.showDialog(0, 5, "/tmp/", filter, null, "jpg"));
        check("null extension", null, Brozel.showDialog(0, 2, "/tmp/", filter, "Title", null));
    }

    private static void noDisplay() {
        check("getHWND without a display", 0, Brozel.getHWND("anything"));
        check("open dialog without a display", null,
              Brozel.showDialog(0, 1, "/tmp/", "All|*|", "Open", ""));
        check("kind 5 without a display", "tmpfile",
              Brozel.showDialog(0, 5, "/tmp/", "All|*|", "Open", ""));
    }

    private static void create(File file) throws IOException {
        if (!file.exists() && !file.createNewFile()) throw new IOException("cannot create " + file);
    }

    private static void dialogs(File work) throws IOException {
        File folder = new File(work, "pictures");
        if (!folder.isDirectory() && !folder.mkdirs()) throw new IOException("cannot create " + folder);
        String nonAscii = "fot\u00f3 \u00fc \u4e16.jpg";
        create(new File(folder, "a.jpg"));
        create(new File(folder, nonAscii));
        String base = folder.getCanonicalPath();
        String filter = "JPEG Files (*.jpg)|*.jpg|";

        BrozelTestDriver.answerNextDialog(nonAscii);
        check("open one file", base + "/" + nonAscii,
              Brozel.showDialog(0, 1, base + "/old.jpg", filter, "Open", "jpg"));

        BrozelTestDriver.answerNextDialog("\"a.jpg\" \"" + nonAscii + "\"");
        check("open several files", base + "|a.jpg|" + nonAscii,
              Brozel.showDialog(0, 3, base + "/", filter, "Open Several", "jpg"));

        BrozelTestDriver.answerNextDialog("neu");
        check("save with the default extension", base + "/neu.jpg",
              Brozel.showDialog(0, 2, base + "/old.jpg", filter, "Save", "jpg"));

        BrozelTestDriver.answerNextDialog("");
        check("choose a folder", base,
              Brozel.showDialog(0, 4, base + "/", "", "Choose Folder", ""));

        BrozelTestDriver.answerNextDialog(null);
        check("cancel", null, Brozel.showDialog(0, 1, base + "/", filter, "Open", "jpg"));

        check("kind 5 after dialogs", "tmpfile",
              Brozel.showDialog(0, 5, base + "/", filter, "Open", "jpg"));
    }

    private static void x11() throws Exception {
        String title = "Brozel test frame " + System.nanoTime();
        java.awt.Frame frame = new java.awt.Frame(title);
        frame.setSize(200, 100);
        frame.setVisible(true);
        int owner = 0;
        for (int tries = 0; tries < 100 && owner == 0; tries++) {
            owner = Brozel.getHWND(title);
            if (owner == 0) Thread.sleep(50);
        }
        check("getHWND finds the frame", true, owner != 0);
        check("getHWND of a title no window has", 0, Brozel.getHWND(title + " (closed)"));

        BrozelTestDriver.answerNextDialog("");
        check("folder chooser owned by the frame", "/",
              Brozel.showDialog(owner, 4, "/", "", "Choose Folder", ""));
        frame.dispose();
    }

    public static void main(String[] args) throws Exception {
        switch (args[0]) {
            case "basic": basic(); break;
            case "nodisplay":
            case "badplatform": noDisplay(); break;
            case "dialogs": dialogs(new File(args[1])); break;
            case "x11": x11(); break;
            default: throw new IllegalArgumentException(args[0]);
        }
        System.out.println(failures == 0 ? "all checks passed" : failures + " checks failed");
        System.exit(failures == 0 ? 0 : 1);
    }
}
