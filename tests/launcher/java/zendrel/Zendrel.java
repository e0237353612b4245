// Stand-in for the scene application; ZENDREL_TEST_MODE=throw makes start throw.
public class Zendrel {
    public static void start(int interfaceVersion, String launcherDirectory) {
        Runtime.getRuntime().addShutdownHook(new Thread(() -> System.out.println("shutdown hook ran")));
        System.out.println("start " + interfaceVersion + " " + launcherDirectory);
        System.out.println("java.class.path=" + System.getProperty("java.class.path"));
        if ("throw".equals(System.getenv("ZENDREL_TEST_MODE")))
            throw new UnsupportedOperationException("thrown out of start");
        System.out.println("start returns");
    }
}
