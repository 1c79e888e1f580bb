package org.zun.sample;

import java.util.ArrayList;
import java.util.List;

/**
 * Keeps the recent files, newest first, at most LIMIT of them.
 */
public class RecentFiles {
    private static final int LIMIT = 10;
    private final List<String> names = new ArrayList<>();

    public RecentFiles() {
    }

    public void add(String name) {
        names.remove(name);
        names.add(0, name);
        if (names.size() > LIMIT) {
            names.remove(LIMIT);
        }
    }

    public List<String> all()
    {
        return names;
    }

    abstract static class Filter {
        abstract boolean accept(String name);
    }

    private int count;
}
