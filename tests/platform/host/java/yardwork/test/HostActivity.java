// A host activity for the JNI host's tests: its methods record what they were
// called with, one throws, one has a result (so no method of the game's kind
// matches it), and SendMessage sends messages back into the game.
package yardwork.test;

import java.util.ArrayList;
import java.util.List;

public class HostActivity {
  // The current activity, as the engine's player class holds it on Android.
  public static Object currentActivity;

  public static String platformName = "OPPO";
  public boolean EnableAD = false;

  private static final List<String> calls = new ArrayList<>();

  public void ADShowReward(String award) {
    record("ADShowReward(" + award + ")");
  }

  public void ADShowChaPing() {
    record("ADShowChaPing()");
  }

  public void ADShowBanner() {
    record("ADShowBanner()");
    throw new IllegalStateException("no banner today");
  }

  public int ADShowNative() {
    record("ADShowNative()");
    return 1;
  }

  public static native void SendMessage(String object, String operation, String argument);

  // Answers a video from another thread, as an ad network's callback does.
  public static Thread ReplyFromAnotherThread(final String text) {
    Thread t = new Thread(() -> SendMessage("AdEmpty", "ReceiveRewardFromAndroid", text));
    t.start();
    return t;
  }

  public static synchronized String TakeCalls() {
    String all = String.join("|", calls);
    calls.clear();
    return all;
  }

  private static synchronized void record(String call) {
    calls.add(call);
  }
}
