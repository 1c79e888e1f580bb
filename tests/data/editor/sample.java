/**
 * Javadoc コメント
 */
public class Sample {
    public static void main(String[] args) {
        int value = 0xFFL + 1.5f; // trailing
        System.out.println("hello, \"world\"");
        char c = 'x';
    }
}
