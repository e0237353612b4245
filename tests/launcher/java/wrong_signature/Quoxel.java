// A main class whose start method takes arguments, so start()V is not there.
public class Quoxel {
    public static void start(String[] arguments) {
        System.out.println("wrong start called");
    }
}
