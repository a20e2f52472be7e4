-- The head office's side of the consumption upload, for SQL Server (2008 or
-- later): the table 消费概表 and the procedure DT_消费概表insert that the
-- shops call once per record. Safe to run again: it keeps the table, its
-- rows and the procedure's permissions, and replaces the procedure's body.
-- The file is UTF-8:
--
--   sqlcmd -S HOST -d DATABASE -U USER -f 65001 -b -i upload-sqlserver.sql
--
-- @return answers:
--   0  stored now;
--   2  this record number is here already with the same record (a shop whose
--      run was cut after the head office stored the row sends it again):
--      stored, nothing doubled;
--   1  refused, nothing stored: the record number is here with another
--      record (another shop, or a record changed since).
-- The shop marks a record as uploaded on any answer but 1. A call that fails
-- raises an error and stores nothing.

IF OBJECT_ID(N'dbo.[消费概表]', N'U') IS NULL
    CREATE TABLE dbo.[消费概表] (
        id nvarchar(50) NOT NULL CONSTRAINT [PK_消费概表] PRIMARY KEY,
        MingCheng nvarchar(max) NULL,
        JinE money NULL,
        ShiJian datetime NULL,
        Kid nvarchar(50) NULL,
        XingMing nvarchar(50) NULL,
        YongHuID nvarchar(50) NULL,
        YongHuMing nvarchar(50) NULL
    );
GO

-- Created once, altered on every run: ALTER keeps the permissions granted on it.
IF OBJECT_ID(N'dbo.[DT_消费概表insert]', N'P') IS NULL
    EXEC (N'CREATE PROCEDURE dbo.[DT_消费概表insert] AS RETURN 0');
GO

ALTER PROCEDURE dbo.[DT_消费概表insert]
    @id nvarchar(50),
    @MingCheng nvarchar(max),
    @JinE money,
    @ShiJian nvarchar(30),      -- yyyy-mm-dd hh:mi:ss, read as such whatever the login's language
    @Kid nvarchar(50),
    @XingMing nvarchar(50),
    @YongHuID nvarchar(50),
    @YongHuMing nvarchar(50),
    @return smallint = 0 OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    SET XACT_ABORT ON;   -- any error rolls the whole call back

    DECLARE @time datetime;
    SET @time = CONVERT(datetime, @ShiJian, 120);

    BEGIN TRANSACTION;
    -- UPDLOCK and HOLDLOCK keep the record number locked (present or not)
    -- until the commit: a second call for the same number waits here and
    -- then finds the first one's row.
    IF NOT EXISTS (SELECT 1 FROM dbo.[消费概表] WITH (UPDLOCK, HOLDLOCK) WHERE id = @id)
    BEGIN
        INSERT INTO dbo.[消费概表] (id, MingCheng, JinE, ShiJian, Kid, XingMing, YongHuID, YongHuMing)
        VALUES (@id, @MingCheng, @JinE, @time, @Kid, @XingMing, @YongHuID, @YongHuMing);
        SET @return = 0;
    END
    -- INTERSECT compares NULLs as equal.
    ELSE IF EXISTS (SELECT YongHuID, ShiJian, JinE, MingCheng, Kid, XingMing, YongHuMing
                    FROM dbo.[消费概表] WHERE id = @id
                    INTERSECT
                    SELECT @YongHuID, @time, @JinE, @MingCheng, @Kid, @XingMing, @YongHuMing)
        SET @return = 2;
    ELSE
        SET @return = 1;
    COMMIT TRANSACTION;
END
GO
