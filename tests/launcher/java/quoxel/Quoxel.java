import java.io.BufferedReader;
import java.io.InputStreamReader;
import java.util.concurrent.CountDownLatch;

// Stand-in for the cube application. QUOXEL_TEST_MODE chooses what start does:
//   environment  report the class path and environment, also as a child process sees them
//   thread       leave a non-daemon worker running when start returns
//   throw        throw out of start
public class Quoxel {
    private static final CountDownLatch returned = new CountDownLatch(1);

    public static void start() throws Exception {
        Runtime.getRuntime().addShutdownHook(new Thread(() -> System.out.println("shutdown hook ran")));
        String mode = String.valueOf(System.getenv("QUOXEL_TEST_MODE"));
        System.out.println("start mode " + mode);
        if (mode.equals("environment")) reportEnvironment();
        if (mode.equals("thread")) startWorker();
        if (mode.equals("throw")) throw new IllegalStateException("thrown out of start");
        System.out.println("start returns");
        returned.countDown();
    }

    private static void reportEnvironment() throws Exception {
        System.out.println("java.class.path=" + System.getProperty("java.class.path"));
        System.out.println("CLASSPATH=" + System.getenv("CLASSPATH"));
        System.out.println("JAVA_HOME=" + System.getenv("JAVA_HOME"));
        Process child = new ProcessBuilder("env").redirectErrorStream(true).start();
        try (BufferedReader lines = new BufferedReader(new InputStreamReader(child.getInputStream()))) {
            for (String line; (line = lines.readLine()) != null; )
                if (line.startsWith("CLASSPATH=") || line.startsWith("JAVA_HOME="))
                    System.out.println("child " + line);
        }
        System.out.println("child exit " + child.waitFor());
    }

    // The worker finishes well after start has returned.
    private static void startWorker() {
        Thread worker = new Thread(() -> {
            try {
                returned.await();
                Thread.sleep(300);
            } catch (InterruptedException e) {
                return;
            }
            System.out.println("worker finished");
        });
        worker.setDaemon(false);
        worker.start();
    }
}
