package com.Corvo.report;

/** Batch run of a report package through libOstraReportTool.so. */
public class OstraReportTool {
    static {
        System.loadLibrary("OstraReportTool");
    }

    /** Prepares every report of the package; writes NAME.lhp beside it. */
    public native void reportAutoBind(String packagePath);

    public static void main(String[] args) {
        OstraReportTool tool = new OstraReportTool();
        for (String path : args) tool.reportAutoBind(path);
    }
}
