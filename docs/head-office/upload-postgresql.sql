-- The head office's side of the consumption upload, for PostgreSQL: the
-- table 消费概表 and the procedure "DT_消费概表insert" that the shops call
-- once per record. Safe to run again: it keeps the table and its rows and
-- replaces the procedure.
--
--   psql -h HOST -U USER -d DATABASE -v ON_ERROR_STOP=1 -1 -f upload-postgresql.sql
--
-- "return" answers:
--   0  stored now;
--   2  this record number is here already with the same record (a shop whose
--      run was cut after the head office stored the row sends it again):
--      stored, nothing doubled;
--   1  refused, nothing stored: the record number is here with another
--      record (another shop, or a record changed since).
-- The shop marks a record as uploaded on any answer but 1. A call that fails
-- raises an error and stores nothing.

CREATE TABLE IF NOT EXISTS "消费概表" (
    id text PRIMARY KEY,
    "MingCheng" text,
    "JinE" numeric(19, 4),
    "ShiJian" timestamp(0),
    "Kid" text,
    "XingMing" text,
    "YongHuID" text,
    "YongHuMing" text
);

CREATE OR REPLACE PROCEDURE "DT_消费概表insert"(
    id text,
    "MingCheng" text,
    "JinE" numeric,
    "ShiJian" text,
    "Kid" text,
    "XingMing" text,
    "YongHuID" text,
    "YongHuMing" text,
    INOUT "return" smallint DEFAULT 0)
LANGUAGE plpgsql AS $$
#variable_conflict use_variable
DECLARE
    -- The values as the table holds them (amount to four places, time to
    -- the second), so that a record sent twice compares equal.
    sent "消费概表"%ROWTYPE;
    held "消费概表"%ROWTYPE;
BEGIN
    sent.id := id;
    sent."MingCheng" := "MingCheng";
    sent."JinE" := "JinE";
    sent."ShiJian" := "ShiJian"::timestamp;
    sent."Kid" := "Kid";
    sent."XingMing" := "XingMing";
    sent."YongHuID" := "YongHuID";
    sent."YongHuMing" := "YongHuMing";

    -- Two calls for one record number take turns: the second looks only
    -- after the first has committed or rolled back, with or without a unique
    -- key on id.
    PERFORM pg_advisory_xact_lock(hashtextextended('消费概表:' || sent.id, 0));

    SELECT * INTO held FROM "消费概表" t WHERE t.id = sent.id LIMIT 1;
    IF NOT FOUND THEN
        INSERT INTO "消费概表" (id, "MingCheng", "JinE", "ShiJian", "Kid", "XingMing", "YongHuID", "YongHuMing")
        VALUES (sent.id, sent."MingCheng", sent."JinE", sent."ShiJian", sent."Kid", sent."XingMing",
                sent."YongHuID", sent."YongHuMing");
        "return" := 0;
    ELSIF held."YongHuID" IS NOT DISTINCT FROM sent."YongHuID"
          AND held."ShiJian" IS NOT DISTINCT FROM sent."ShiJian"
          AND held."JinE" IS NOT DISTINCT FROM sent."JinE"
          AND held."MingCheng" IS NOT DISTINCT FROM sent."MingCheng"
          AND held."Kid" IS NOT DISTINCT FROM sent."Kid"
          AND held."XingMing" IS NOT DISTINCT FROM sent."XingMing"
          AND held."YongHuMing" IS NOT DISTINCT FROM sent."YongHuMing" THEN
        "return" := 2;
    ELSE
        "return" := 1;
    END IF;
END
$$;
