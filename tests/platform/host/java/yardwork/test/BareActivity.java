// An activity with none of the host's methods or fields.
package yardwork.test;

public class BareActivity {
  public int EnableAD = 1;  // a field of the name, but not a boolean
}
